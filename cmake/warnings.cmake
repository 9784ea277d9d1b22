# Warning set and byte-exact text settings for the project's own targets.
add_library(tavelo_options INTERFACE)
target_compile_options(tavelo_options INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused -Wpedantic
  -Wno-missing-field-initializers
  # The system's texts are written as UTF-8 in the source and must reach the
  # program as GBK bytes.
  $<$<COMPILE_LANGUAGE:CXX>:-fexec-charset=GBK>)
if(TAVELO_WERROR)
  target_compile_options(tavelo_options INTERFACE -Werror)
endif()
if(TAVELO_SANITIZE)
  target_compile_options(tavelo_options INTERFACE -fsanitize=${TAVELO_SANITIZE} -fno-omit-frame-pointer
    -fno-sanitize-recover=all)
  target_link_options(tavelo_options INTERFACE -fsanitize=${TAVELO_SANITIZE})
endif()
if(WIN32)
  target_compile_definitions(tavelo_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
    _WIN32_WINNT=0x0601 WINVER=0x0601)
  target_link_options(tavelo_options INTERFACE -static)
endif()
