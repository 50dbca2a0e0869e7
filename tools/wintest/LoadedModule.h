#pragma once

#include <string>
#include <windows.h>

/**
    A DLL loaded for as long as this object lives, either to run its code or as data only (to read
    its resources).

    [one thread]
*/
class LoadedModule
{
public:
    enum class Use
    {
        code,
        resourcesOnly
    };

    LoadedModule (const std::wstring& path, Use use);
    ~LoadedModule();

    LoadedModule (const LoadedModule&) = delete;
    LoadedModule& operator= (const LoadedModule&) = delete;

    /** True when the module was loaded. */
    bool isLoaded() const noexcept { return handle != nullptr; }

    /** The Windows error of a failed load. */
    DWORD getLoadError() const noexcept { return loadError; }

    HMODULE getHandle() const noexcept { return handle; }

    /** An exported function by name, or nullptr. */
    template <typename Function>
    Function getFunction (const char* name) const
    {
        return handle != nullptr
                   ? reinterpret_cast<Function> (reinterpret_cast<void*> (GetProcAddress (handle, name)))
                   : nullptr;
    }

private:
    HMODULE handle = nullptr;
    DWORD loadError = 0;
};
