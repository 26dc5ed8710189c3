# The updatable installation: <build>/Orvane.app with Contents/MacOS/orvane, Contents/Info.plist
# naming it under CFBundleExecutable, and Contents/Resources holding the icons folder's files
# when the project has one. `cmake --build <build> --target bundle` lays it out afresh.
#
# `cmake --install <build> [--prefix <prefix>]` lays out the same bundle under the prefix, at
# <prefix>/lib/orvane/Orvane.app, with <prefix>/bin/orvane to start it, the desktop file
# <prefix>/share/applications/<identifier>.desktop and the icons in the hicolor theme. The
# program updates that bundle in place, so a prefix the user owns updates itself.
set(ORVANE_INSTALL_BUNDLE "lib/orvane/Orvane.app" CACHE INTERNAL "Where the bundle goes below the prefix")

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

  install(TARGETS ${target} RUNTIME DESTINATION "${ORVANE_INSTALL_BUNDLE}/Contents/MacOS")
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
  # The launcher and the desktop file name the bundle by the prefix the install goes to.
  configure_file("${PROJECT_SOURCE_DIR}/cmake/install_launcher.cmake.in"
                 "${CMAKE_CURRENT_BINARY_DIR}/install_launcher.cmake" @ONLY)
  install(SCRIPT "${CMAKE_CURRENT_BINARY_DIR}/install_launcher.cmake")
endfunction()
