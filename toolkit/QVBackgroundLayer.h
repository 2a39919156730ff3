#pragma once

// Marker base: a component that derives from it (a popup) is left out of the
// pre-rendered background together with everything inside it.
class QVBackgroundLayer
{
public:
    virtual ~QVBackgroundLayer() = default;
};
