# The header logo: its zlib stream (made by resources/make_logo.py) compiled in as a byte array.
# Generated at configure time, and again whenever the stream changes.
set(tamlo_logo_file ${CMAKE_CURRENT_LIST_DIR}/TamloLogo.zlib)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tamlo_logo_file})
file(READ ${tamlo_logo_file} tamlo_logo_hex HEX)
string(LENGTH "${tamlo_logo_hex}" tamlo_logo_hex_length)
math(EXPR tamlo_logo_size "${tamlo_logo_hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," tamlo_logo_bytes "${tamlo_logo_hex}")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/resources/TamloLogoData.cpp CONTENT
"#include \"resources/LogoData.h\"

namespace tamloresources
{
const unsigned char logoData[] { ${tamlo_logo_bytes} };
const size_t logoSize = ${tamlo_logo_size};
}
")
target_sources(VeskaroEqTamlo PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/resources/TamloLogoData.cpp)
