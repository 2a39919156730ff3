# The preset browser carries its own images and fonts inside the plug-in as
# JUCE binary data (namespace PMBinaryData, header PMBinaryData.h), one array
# per resource named as the browser code uses it (temp1 ... temp34, and the
# OK, Open and Replace buttons of the messages and the file browser). artgen
# draws the 39 images at build time; the two fonts are Overpass Regular
# (temp12) and Overpass SemiBold (temp26) from data/fonts.
set(_pm_dir "${CMAKE_BINARY_DIR}/presetbrowser")
set(_pm_images
  temp1 temp2 temp3 temp4 temp5 temp6 temp7 temp8 temp9 temp10 temp11
  temp13 temp14 temp15 temp16 temp17 temp18 temp19 temp20 temp21 temp22
  temp23 temp24 temp25 temp27 temp28 temp29 temp30 temp31 temp32 temp33 temp34
  ok ok_down open open_down open_off replace replace_down)
set(_pm_image_files)
foreach(_name ${_pm_images})
  list(APPEND _pm_image_files "${_pm_dir}/${_name}")
  # The binary-data step wants its inputs to exist when it is configured;
  # the build draws them before it encodes them.
  if(NOT EXISTS "${_pm_dir}/${_name}")
    file(WRITE "${_pm_dir}/${_name}" "")
  endif()
endforeach()
configure_file("${TAMRO_FONT_DIR}/Overpass_400Regular.ttf" "${_pm_dir}/temp12" COPYONLY)
configure_file("${TAMRO_FONT_DIR}/Overpass_600SemiBold.ttf" "${_pm_dir}/temp26" COPYONLY)

add_custom_command(OUTPUT ${_pm_image_files}
  COMMAND artgen --browser "${_pm_dir}" "${TAMRO_FONT_DIR}"
  DEPENDS artgen
  COMMENT "Drawing the preset browser's images"
  VERBATIM)

juce_add_binary_data(tamro_presetbrowser_data
  NAMESPACE PMBinaryData
  HEADER_NAME PMBinaryData.h
  SOURCES ${_pm_image_files} "${_pm_dir}/temp12" "${_pm_dir}/temp26")
# Encode again whenever an image or font changes.
add_custom_command(OUTPUT
  "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_tamro_presetbrowser_data/JuceLibraryCode/BinaryData1.cpp"
  APPEND DEPENDS ${_pm_image_files} "${_pm_dir}/temp12" "${_pm_dir}/temp26")
target_link_libraries(Tamro PUBLIC tamro_presetbrowser_data)
