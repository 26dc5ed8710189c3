# orvane_embed(<target> <namespace> <files...>)
# Each file becomes `extern const std::string_view <stem>_js` (its extension for the suffix) in
# <namespace>; the layer declares the symbols in a header of its own.
function(orvane_embed target ns)
  foreach(file IN LISTS ARGN)
    get_filename_component(stem "${file}" NAME_WE)
    get_filename_component(ext "${file}" LAST_EXT)
    string(SUBSTRING "${ext}" 1 -1 ext)
    string(MAKE_C_IDENTIFIER "${stem}_${ext}" sym)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${file}")
    set(out "${PROJECT_BINARY_DIR}/embedded/${rel}.cpp")
    add_custom_command(
      OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DNS=${ns} -DSYM=${sym}
              -P "${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake"
      DEPENDS "${file}" "${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake"
      COMMENT "Embedding ${rel}"
      VERBATIM)
    target_sources(${target} PRIVATE "${out}")
  endforeach()
endfunction()
