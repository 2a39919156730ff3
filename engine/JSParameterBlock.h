#pragma once
#include <cstdint>

// A parameter's 4-byte value: a float for mapping types 0 (linear) and
// 2 (squared), a signed integer for type 1 (integer).
union JSParameterData
{
    float f;
    int32_t i;
};

struct JSParameterInitValues
{
    const char* name;
    int32_t type;
    float defaultValue;  // normalised
    JSParameterData min;
    JSParameterData max;
};

// One engine parameter: a normalised target, a normalised current value that
// ramps towards it one frame at a time, and the real value of each.
struct JSParameter
{
    JSParameterData min;
    JSParameterData max;
    float target;
    int32_t rampListed;
    float current;
    float increment;
    float rampTime;
    int32_t ramping;
    JSParameterData realValue;
    JSParameterData realTarget;
    int32_t type;
    const char* name;
    int32_t changedListed;
    int32_t movingListed;  // 1 while the id is on the moving list
};

// The engine's copy of every parameter, owned by the channel. Allocated once;
// nothing here allocates afterwards.
struct JSParameterBlock
{
    JSParameter* parameters;
    int32_t* changedList;
    uint32_t changedCount;
    int32_t* rampList;
    uint32_t rampCount;
    float sampleRate;
    uint32_t count;
    float* scratch;
    // Ids whose ramp may move their value (ramping with a non-zero step):
    // the only ones the per-frame ramp step has to visit. Capacity count.
    int32_t* movingList;
    uint32_t movingCount;
};

// Sets parameter id to a normalised value: ramped when smooth is non-zero and
// the id is on the ramp list, otherwise at once. Non-finite values are ignored.
void JSP_Set_Normalised_Value(JSParameterBlock* block, unsigned int id, int smooth, float value);

// The real value of normalised n by the parameter's mapping type
// (0 linear, 1 integer, 2 squared; anything else maps linearly).
JSParameterData jspRealFromNormalised(const JSParameter& parameter, float n);

// The normalised form of a real value, the inverse of the mapping, unclamped.
float jspNormalisedFromReal(const JSParameter& parameter, JSParameterData value);

// One frame of every ramp in progress. Only the moving list is walked: a
// parameter whose ramp has a zero step (the host sent the value it already
// had) or that is not ramping changes nothing, and the parameters do not
// depend on each other, so the order of the steps does not matter.
void jspStepRamps(JSParameterBlock* block);
