#pragma once

/**
    What a part drew last, kept to tell whether its next picture differs: a picture at rest costs
    the host's message thread no paint. Picture is a plain value with ==.

    Threads: [message thread] as drawing is.
*/
template <typename Picture>
class LastShown
{
public:
    /** Whether now differs from the picture kept (always, the first time); keeps now. */
    bool differs (const Picture& now)
    {
        const auto changed = ! kept || ! (now == last);
        last = now;
        kept = true;
        return changed;
    }

private:
    Picture last{};
    bool kept = false;
};
