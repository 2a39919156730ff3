// The preset manager is compiled as this one unit.
#include "qv_presetmanager/QVFilemanager.cpp"
#include "qv_presetmanager/PresetManagerModel.cpp"
