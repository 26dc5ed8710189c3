# Page scripts and other files compiled into the program.
#
# orvane_embed(<target> <namespace> <files...>)
# Each file becomes `extern const std::string_view <stem>_<ext>` in <namespace>; the layer
# declares the symbols in a header of its own. A script (.js) is embedded minified (by esbuild:
# comments and blanks go, every name and every placeholder stays as written, no syntax is
# rewritten for older engines) from <build>/scripts/<its path>: those are the bytes that ship, and
# the ones the JavaScript tests load (ORVANE_SCRIPTS_DIR).
#
# orvane_join(<out-var> <path> <parts...>)
# Joins the parts, in the given order, into one script <build>/joined/<path> and sets <out-var>
# to it, for orvane_embed; <path> is where the script would stand in the source tree.

find_program(ORVANE_NODE node REQUIRED)
find_program(ORVANE_ESBUILD esbuild REQUIRED)
# The whole minification: the build runs it on every script, tests/js/script_minify.test.mjs on
# its own cases (ORVANE_MINIFY).
set(ORVANE_MINIFY ${ORVANE_ESBUILD} --minify-whitespace --legal-comments=none --target=esnext
    --log-level=warning)
set(ORVANE_SCRIPTS_DIR "${PROJECT_BINARY_DIR}/scripts")
set(ORVANE_JOINED_DIR "${PROJECT_BINARY_DIR}/joined")

function(orvane_join out_var path)
  set(out "${ORVANE_JOINED_DIR}/${path}")
  string(REPLACE ";" "|" parts "${ARGN}")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DPARTS=${parts}
            -P "${PROJECT_SOURCE_DIR}/cmake/embed_join.cmake"
    DEPENDS ${ARGN} "${PROJECT_SOURCE_DIR}/cmake/embed_join.cmake"
    COMMENT "Joining ${path}"
    VERBATIM)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

function(orvane_embed target ns)
  foreach(file IN LISTS ARGN)
    get_filename_component(stem "${file}" NAME_WE)
    get_filename_component(ext "${file}" LAST_EXT)
    string(SUBSTRING "${ext}" 1 -1 ext)
    string(MAKE_C_IDENTIFIER "${stem}_${ext}" sym)
    cmake_path(IS_PREFIX ORVANE_JOINED_DIR "${file}" NORMALIZE joined)
    if(joined)
      file(RELATIVE_PATH rel "${ORVANE_JOINED_DIR}" "${file}")
    else()
      file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${file}")
    endif()
    set(bytes "${file}")
    if(ext STREQUAL "js")
      set(bytes "${ORVANE_SCRIPTS_DIR}/${rel}")
      add_custom_command(
        OUTPUT "${bytes}"
        COMMAND ${ORVANE_MINIFY} "${file}" "--outfile=${bytes}"
        DEPENDS "${file}" "${ORVANE_ESBUILD}"
        COMMENT "Minifying ${rel}"
        VERBATIM)
      set_property(GLOBAL APPEND PROPERTY ORVANE_SCRIPTS "${bytes}")
    endif()
    set(out "${PROJECT_BINARY_DIR}/embedded/${rel}.cpp")
    add_custom_command(
      OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -DIN=${bytes} -DOUT=${out} -DNS=${ns} -DSYM=${sym}
              -P "${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake"
      DEPENDS "${bytes}" "${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake"
      COMMENT "Embedding ${rel}"
      VERBATIM)
    target_sources(${target} PRIVATE "${out}")
  endforeach()
endfunction()
