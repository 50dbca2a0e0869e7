#pragma once

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <juce_core/juce_core.h>

/**
    The URI-to-number map that a host offers its plug-ins (the urid:map feature). Numbers start at
    1, since 0 means "no URID", and a URI keeps its number for the map's life.

    Threads: [any thread, not concurrently] map(); plug-ins call it while they are instantiated.
*/
class UridMap
{
public:
    UridMap();

    /** The number of a URI, given out afresh the first time the URI is asked for. */
    LV2_URID map (const char* uri);

    /** The feature to hand to a plug-in; it points into this map, which must outlive its use. */
    const LV2_Feature* feature() const noexcept { return &mapFeature; }

private:
    static LV2_URID mapCallback (LV2_URID_Map_Handle handle, const char* uri);

    juce::StringArray uris;
    LV2_URID_Map mapData;
    LV2_Feature mapFeature;

    JUCE_DECLARE_NON_COPYABLE (UridMap)
};
