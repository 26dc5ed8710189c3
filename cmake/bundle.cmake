# The updatable installation: <build>/Orvane.app with Contents/MacOS/orvane, Contents/Info.plist
# naming it under CFBundleExecutable, and Contents/Resources holding the icons folder's files
# when the project has one. `cmake --build <build> --target bundle` lays it out afresh.
function(orvane_bundle target)
  set(app "${CMAKE_BINARY_DIR}/Orvane.app")
  set(plist "${CMAKE_CURRENT_BINARY_DIR}/Info.plist")
  set(ORVANE_BUNDLE_EXECUTABLE orvane)
  configure_file("${PROJECT_SOURCE_DIR}/cmake/Info.plist.in" "${plist}" @ONLY)
  set(icons "${PROJECT_SOURCE_DIR}/icons")
  set(copy_icons "")
  if(IS_DIRECTORY "${icons}")
    set(copy_icons COMMAND ${CMAKE_COMMAND} -E copy_directory "${icons}" "${app}/Contents/Resources")
  endif()
  add_custom_target(bundle
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${app}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${app}/Contents/MacOS" "${app}/Contents/Resources"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:${target}>"
            "${app}/Contents/MacOS/${ORVANE_BUNDLE_EXECUTABLE}"
    COMMAND ${CMAKE_COMMAND} -E copy "${plist}" "${app}/Contents/Info.plist"
    ${copy_icons}
    DEPENDS ${target}
    COMMENT "Laying out ${app}"
    VERBATIM)
endfunction()
