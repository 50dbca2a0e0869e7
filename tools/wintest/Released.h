#pragma once

/** Releases a COM or VST3 interface when it goes out of scope. */
template <typename Interface>
struct Released
{
    Interface* object = nullptr;

    Released() = default;
    explicit Released (Interface* o)
        : object (o)
    {
    }
    Released (const Released&) = delete;
    Released& operator= (const Released&) = delete;

    ~Released() { reset(); }

    void reset (Interface* newObject = nullptr)
    {
        if (object != nullptr)
            object->release();

        object = newObject;
    }

    Interface* operator->() const noexcept { return object; }
};
