#pragma once

// The floating guide that shows the user where to grant screen recording.
// Both operations run on the main thread, may be called any number of times
// in any order, and never fail.
class PermissionGuide
{
public:
    virtual ~PermissionGuide() = default;

    // Opens the screen-recording settings and shows the guide beside their
    // window (again, when it is already shown).
    virtual void present() = 0;
    // Hides the guide; harmless when it is not shown.
    virtual void dismiss() = 0;
};
