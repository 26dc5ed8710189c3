# Fails when the program names at exec a library that only an update needs: those are opened on
# demand (src/update/lazy_libraries.hpp), so that no start of the program pays for them.
# Inputs: OBJDUMP, PROGRAM.
execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE headers
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
foreach(entry IN LISTS needed)
  if(entry MATCHES "libarchive|libplist|libsodium|libcurl")
    message(FATAL_ERROR "${PROGRAM} needs at exec what only an update uses: ${entry}")
  endif()
endforeach()
list(LENGTH needed count)
message(STATUS "${PROGRAM}: ${count} libraries at exec, none of the update's own")
