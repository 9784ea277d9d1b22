# Warning set and byte-exact text settings for the project's own targets.
add_library(tavelo_options INTERFACE)
target_compile_options(tavelo_options INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused -Wpedantic
  -Wno-missing-field-initializers
  # The system's texts are written as UTF-8 in the source and must reach the
  # program as GBK bytes. GB18030 encodes every GBK character with the same
  # two bytes, and unlike GBK it can also encode the micro sign that the
  # standard library's <chrono> holds.
  $<$<COMPILE_LANGUAGE:CXX>:-fexec-charset=GB18030>)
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
endif()
