/*
 * Ties one LoadLibraryExW handle, for code or resources, to an object's lifetime and keeps the
 * error of a failed load.
 */
#include "LoadedModule.h"

LoadedModule::LoadedModule (const std::wstring& path, Use use)
{
    const DWORD flags = use == Use::code ? 0 : (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    handle = LoadLibraryExW (path.c_str(), nullptr, flags);

    if (handle == nullptr)
        loadError = GetLastError();
}

LoadedModule::~LoadedModule()
{
    if (handle != nullptr)
        FreeLibrary (handle);
}
