# Turns one file into a C++ source that defines its bytes as a constant std::string_view.
# Inputs: IN (file), OUT (generated .cpp), NS (namespace), SYM (symbol name).
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR length "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
set(text "// Generated from ${IN}; do not edit.\n#include <string_view>\nnamespace ${NS} {\n")
string(APPEND text "extern const std::string_view ${SYM};\n")
string(APPEND text "constexpr std::string_view ${SYM}{\"${escaped}\", ${length}};\n}\n")
file(WRITE "${OUT}.tmp" "${text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
