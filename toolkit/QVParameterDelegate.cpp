/*
 * Defaults for optional delegate calls: hover reports are ignored and parameter names are built
 * from ids.
 */
#include "toolkit/QVParameterDelegate.h"

void QVParameterDelegate::paramHoverStart (QVParameterComponent*, int) {}

void QVParameterDelegate::paramHoverEnd (QVParameterComponent*, int) {}

juce::String QVParameterDelegate::getParamName (int id)
{
    return "PAR" + juce::String (id);
}
