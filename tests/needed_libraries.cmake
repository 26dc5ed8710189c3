# Fails when the program names at exec a library that only an update needs (those are opened on
# demand, src/update/lazy_libraries.hpp), or any library the web engine does not load anyway:
# every start loads the engine, so what it loads costs the program nothing more.
# Inputs: OBJDUMP, PROGRAM, ENGINE (the engine's shared library).
execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE headers
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")

# What the loader brings in with the engine: the engine itself and the libraries ldd lists.
find_program(LDD ldd REQUIRED)
execute_process(COMMAND "${LDD}" "${ENGINE}" OUTPUT_VARIABLE loaded COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${OBJDUMP}" -p "${ENGINE}" OUTPUT_VARIABLE engine_headers
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "SONAME +([^\n]+)" found "${engine_headers}")
set(engine_loads "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "[^\t\n ]+\\.so[^\t\n ]*" names "${loaded}")
foreach(name IN LISTS names)
  get_filename_component(name "${name}" NAME)
  list(APPEND engine_loads "${name}")
endforeach()

foreach(entry IN LISTS needed)
  if(entry MATCHES "libarchive|libplist|libsodium|libcurl")
    message(FATAL_ERROR "${PROGRAM} needs at exec what only an update uses: ${entry}")
  endif()
  string(REGEX REPLACE "NEEDED +" "" library "${entry}")
  list(FIND engine_loads "${library}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} needs at exec ${library}, which the web engine does not load")
  endif()
endforeach()
list(LENGTH needed count)
message(STATUS "${PROGRAM}: ${count} libraries at exec, each one the web engine loads too, "
               "none of the update's own")
