#include "engine/JSParameterBlock.h"

#include <cmath>

namespace
{
// Float to int32 by truncation towards zero, saturating instead of
// overflowing for values a normalised input far outside 0..1 can produce.
int32_t truncateToInt32(float x)
{
    if (!(x == x))
        return 0;
    if (x >= 2147483520.0f)
        return INT32_MAX;
    if (x <= -2147483648.0f)
        return INT32_MIN;
    return (int32_t) x;
}
} // namespace

JSParameterData jspRealFromNormalised(const JSParameter& parameter, float n)
{
    JSParameterData real;
    switch (parameter.type)
    {
        case 1:
            real.i = truncateToInt32((float) parameter.min.i + (float) (parameter.max.i - parameter.min.i) * n);
            break;
        case 2:
            real.f = (parameter.max.f - parameter.min.f) * n * n + parameter.min.f;
            break;
        default:
            real.f = (parameter.max.f - parameter.min.f) * n + parameter.min.f;
            break;
    }
    return real;
}

float jspNormalisedFromReal(const JSParameter& parameter, JSParameterData value)
{
    switch (parameter.type)
    {
        case 1:
            return ((float) value.i - (float) parameter.min.i) / (float) (parameter.max.i - parameter.min.i);
        case 2:
            return std::sqrt((value.f - parameter.min.f) / (parameter.max.f - parameter.min.f));
        default:
            return (value.f - parameter.min.f) / (parameter.max.f - parameter.min.f);
    }
}

void JSP_Set_Normalised_Value(JSParameterBlock* block, unsigned int id, int smooth, float value)
{
    // A NaN or infinite value would stick in the ramp for good.
    if (!std::isfinite(value))
        return;

    JSParameter& p = block->parameters[id];
    p.target = value;

    if (smooth != 0 && p.rampListed == 1)
    {
        float increment = (value - p.current) / (block->sampleRate * p.rampTime);
        // A zero ramp time (an empty host block) gives 0/0 when nothing moves,
        // or an infinite step otherwise; move to the target on the next frame.
        if (!std::isfinite(increment))
            increment = value - p.current;
        p.increment = increment;
        p.ramping = 1;
        if (increment != 0.0f && p.movingListed == 0)
        {
            p.movingListed = 1;
            block->movingList[block->movingCount++] = (int32_t) id;
        }

        p.realTarget = jspRealFromNormalised(p, value);
        if (p.type == 1)
            p.realValue = p.realTarget;  // integer parameters jump even here
        // Otherwise realValue follows the ramp frame by frame.
        return;
    }

    p.current = value;
    p.increment = 0.0f;
    p.ramping = 0;
    p.realTarget = jspRealFromNormalised(p, value);
    p.realValue = p.realTarget;
}

void jspStepRamps(JSParameterBlock* block)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < block->movingCount; ++i)
    {
        const int32_t id = block->movingList[i];
        JSParameter& p = block->parameters[id];
        // A ramp that does not move leaves the current value and so its
        // real value as they are; it leaves the list until a ramped set
        // gives it a step again.
        if (p.ramping != 1 || p.increment == 0.0f)
        {
            p.movingListed = 0;
            continue;
        }

        p.current = p.current + p.increment;
        if ((p.increment > 0.0f && p.current > p.target) || (p.increment < 0.0f && p.current < p.target))
        {
            p.current = p.target;
            p.increment = 0.0f;
            p.ramping = 0;
        }

        if (p.type != 1)
            p.realValue = jspRealFromNormalised(p, p.current);

        if (p.ramping == 1)
            block->movingList[kept++] = id;
        else
            p.movingListed = 0;
    }
    block->movingCount = kept;
}
