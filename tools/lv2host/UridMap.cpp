/*
 * Numbers URIs by their place in a growing list: the first gets 0 + 1 = 1, a repeat finds its old
 * entry, and null gives 0.
 */
#include "UridMap.h"

UridMap::UridMap()
    : mapData{ this, &UridMap::mapCallback }
    , mapFeature{ LV2_URID__map, &mapData }
{
}

LV2_URID UridMap::map (const char* uri)
{
    if (uri == nullptr)
        return 0;

    const auto key = juce::String::fromUTF8 (uri);
    auto index = uris.indexOf (key);

    if (index < 0)
    {
        uris.add (key);
        index = uris.size() - 1;
    }

    return (LV2_URID) index + 1;
}

LV2_URID UridMap::mapCallback (LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<UridMap*> (handle)->map (uri);
}
