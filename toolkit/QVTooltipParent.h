#pragma once

// Marker base: tooltips attach to the nearest component deriving from it.
class QVTooltipParent
{
public:
    virtual ~QVTooltipParent() = default;
};
