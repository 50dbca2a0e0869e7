// dravlin-vst3-classes: lists the classes of a Linux VST3 module the way a host reads them, one
// line per class, so that a test can hold them against the table of what the module must offer.
//   dravlin-vst3-classes factory <module.so>          the module's factory, as a host loads it
//   dravlin-vst3-classes moduleinfo <moduleinfo.json> the bundle's description, as a host's scan
//                                                     reads it without loading the module
// Each line holds, separated by tabs: index, category, class ID (its four 32-bit words in hex),
// sub-categories, name, vendor, version, SDK version, cardinality, class flags.
// It uses no JUCE: it reads the module from the outside, through the VST3 SDK's interfaces.

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <public.sdk/source/vst/moduleinfo/moduleinfoparser.h>
#include <public.sdk/source/vst/utility/uid.h>

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

using namespace Steinberg;

namespace
{
void printClass (int index,
                 const std::string& category,
                 const TUID cid,
                 const std::string& subCategories,
                 const std::string& name,
                 const std::string& vendor,
                 const std::string& version,
                 const std::string& sdkVersion,
                 long long cardinality,
                 unsigned long long flags)
{
    const auto id = FUID::fromTUID (cid);
    std::printf ("%d\t%s\t%08X %08X %08X %08X\t%s\t%s\t%s\t%s\t%s\t0x%llX\t%llu\n",
                 index,
                 category.c_str(),
                 (unsigned) id.getLong1(),
                 (unsigned) id.getLong2(),
                 (unsigned) id.getLong3(),
                 (unsigned) id.getLong4(),
                 subCategories.c_str(),
                 name.c_str(),
                 vendor.c_str(),
                 version.c_str(),
                 sdkVersion.c_str(),
                 cardinality,
                 flags);
}

int fail (const std::string& message)
{
    std::cerr << "dravlin-vst3-classes: " << message << '\n';
    return 1;
}

int listFactory (const char* modulePath)
{
    auto* handle = dlopen (modulePath, RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
        return fail (std::string ("cannot load ") + modulePath + ": " + dlerror());

    // A Linux host calls ModuleEntry with the module's handle before anything else, and
    // ModuleExit last.
    using ModuleEntry = bool (*) (void*);
    using ModuleExit = bool (*)();
    using GetFactory = IPluginFactory* (PLUGIN_API*) ();
    const auto entry = reinterpret_cast<ModuleEntry> (dlsym (handle, "ModuleEntry"));
    const auto exit = reinterpret_cast<ModuleExit> (dlsym (handle, "ModuleExit"));
    const auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));

    if (entry == nullptr || exit == nullptr || getFactory == nullptr)
        return fail (std::string (modulePath) + " lacks ModuleEntry, ModuleExit or GetPluginFactory");

    if (! entry (handle))
        return fail ("ModuleEntry failed");

    auto status = 0;

    if (auto* factory = getFactory())
    {
        IPluginFactory2* factory2 = nullptr;

        if (factory->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&factory2)) == kResultOk
            && factory2 != nullptr)
        {
            for (int32 index = 0; index < factory2->countClasses(); ++index)
            {
                PClassInfo2 info;

                if (factory2->getClassInfo2 (index, &info) != kResultOk)
                {
                    status = fail ("class " + std::to_string (index) + " does not read");
                    continue;
                }

                printClass (index,
                            info.category,
                            info.cid,
                            info.subCategories,
                            info.name,
                            info.vendor,
                            info.version,
                            info.sdkVersion,
                            info.cardinality,
                            info.classFlags);
            }

            factory2->release();
        }
        else
        {
            status = fail ("the factory offers no IPluginFactory2");
        }

        factory->release();
    }
    else
    {
        status = fail ("GetPluginFactory returned no factory");
    }

    exit();
    dlclose (handle);
    return status;
}

int listModuleInfo (const char* jsonPath)
{
    std::ifstream file (jsonPath, std::ios::binary);

    if (! file)
        return fail (std::string ("cannot read ") + jsonPath);

    std::stringstream text;
    text << file.rdbuf();
    std::stringstream errors;
    const auto info = ModuleInfoLib::parseJson (text.str(), &errors);

    if (! info)
        return fail (std::string (jsonPath) + " does not parse: " + errors.str());

    int index = 0;

    for (const auto& c : info->classes)
    {
        const auto uid = VST3::UID::fromString (c.cid);

        if (! uid)
            return fail ("class " + std::to_string (index) + " has no valid ID: " + c.cid);

        std::string subCategories;

        for (const auto& sub : c.subCategories)
            subCategories += (subCategories.empty() ? "" : "|") + sub;

        printClass (index++, c.category, uid->data(), subCategories, c.name, c.vendor, c.version,
                    c.sdkVersion, c.cardinality, c.flags);
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const std::string what = argc == 3 ? argv[1] : "";

    if (what == "factory")
        return listFactory (argv[2]);

    if (what == "moduleinfo")
        return listModuleInfo (argv[2]);

    return fail ("usage: dravlin-vst3-classes factory <module.so> | moduleinfo <moduleinfo.json>");
}
