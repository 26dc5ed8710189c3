# The updatable installation: <build>/Orvane.app with Contents/MacOS/orvane, Contents/Info.plist
# naming it under CFBundleExecutable, Contents/Helpers/orvane-update-helper (the administrator's
# step of an update) and Contents/Resources holding the icons folder's files when the project
# has one. `cmake --build <build> --target bundle` lays it out afresh.
#
# `cmake --install <build> [--prefix <prefix>]` lays out the same bundle under the prefix, at
# <prefix>/lib/orvane/Orvane.app, with <prefix>/bin/orvane to start it (the launcher, which
# starts whatever executable the bundle's Info.plist names), the desktop file
# <prefix>/share/applications/<identifier>.desktop and the icons in the hicolor theme. The
# program updates that bundle in place, so a prefix the user owns updates itself.
set(ORVANE_INSTALL_BUNDLE "lib/orvane/Orvane.app" CACHE INTERNAL "Where the bundle goes below the prefix")

function(orvane_bundle target)
  # The launcher, <build>/bin/orvane, finds the bundle beside it below the prefix; like the
  # helper it is linked with only the libraries it calls.
  add_executable(orvane-launcher "${PROJECT_SOURCE_DIR}/src/launcher_main.cpp")
  target_link_libraries(orvane-launcher PRIVATE orvane_update orvane_alloc_failure)
  target_compile_definitions(orvane-launcher PRIVATE
    ORVANE_LAUNCHER_BUNDLE="${ORVANE_INSTALL_BUNDLE}")
  set_target_properties(orvane-launcher PROPERTIES OUTPUT_NAME orvane
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
  add_executable(orvane-update-helper "${PROJECT_SOURCE_DIR}/src/update_helper_main.cpp")
  target_link_libraries(orvane-update-helper PRIVATE orvane_update orvane_alloc_failure)
  foreach(program orvane-launcher orvane-update-helper)
    target_link_options(${program} PRIVATE "LINKER:--as-needed")
  endforeach()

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
    COMMAND ${CMAKE_COMMAND} -E make_directory "${app}/Contents/MacOS" "${app}/Contents/Helpers"
            "${app}/Contents/Resources"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:${target}>"
            "${app}/Contents/MacOS/${ORVANE_BUNDLE_EXECUTABLE}"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:orvane-update-helper>"
            "${app}/Contents/Helpers/orvane-update-helper"
    COMMAND ${CMAKE_COMMAND} -E copy "${plist}" "${app}/Contents/Info.plist"
    ${copy_icons}
    DEPENDS ${target} orvane-update-helper
    COMMENT "Laying out ${app}"
    VERBATIM)

  install(TARGETS ${target} RUNTIME DESTINATION "${ORVANE_INSTALL_BUNDLE}/Contents/MacOS")
  install(TARGETS orvane-update-helper RUNTIME DESTINATION "${ORVANE_INSTALL_BUNDLE}/Contents/Helpers")
  install(TARGETS orvane-launcher RUNTIME DESTINATION bin)
  install(FILES "${plist}" DESTINATION "${ORVANE_INSTALL_BUNDLE}/Contents")
  if(IS_DIRECTORY "${icons}")
    install(DIRECTORY "${icons}/" DESTINATION "${ORVANE_INSTALL_BUNDLE}/Contents/Resources")
    foreach(pair "32x32.png;32x32" "128x128.png;128x128" "128x128@2x.png;256x256" "icon.png;512x512")
      list(GET pair 0 file)
      list(GET pair 1 size)
      if(EXISTS "${icons}/${file}")
        install(FILES "${icons}/${file}" DESTINATION "share/icons/hicolor/${size}/apps"
                RENAME "${ORVANE_IDENTIFIER}.png")
      endif()
    endforeach()
  endif()
  # The desktop file names the launcher by the prefix the install goes to.
  configure_file("${PROJECT_SOURCE_DIR}/cmake/install_desktop_file.cmake.in"
                 "${CMAKE_CURRENT_BINARY_DIR}/install_desktop_file.cmake" @ONLY)
  install(SCRIPT "${CMAKE_CURRENT_BINARY_DIR}/install_desktop_file.cmake")
endfunction()
