# Loopback ports compiled into the programs under test, chosen once per build
# tree when it is configured (free at that moment, kept in the cache), so that
# two checkouts can test at the same time.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# tavelo_test_ports(VAR...): each VAR not yet in the cache gets a free port of
# its own.
function(tavelo_test_ports)
  set(missing "")
  foreach(var IN LISTS ARGN)
    if(NOT ${var})
      list(APPEND missing ${var})
    endif()
  endforeach()
  list(LENGTH missing count)
  if(count EQUAL 0)
    return()
  endif()
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/free-port.py ${count}
                  OUTPUT_VARIABLE ports OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  string(REPLACE "\n" ";" ports "${ports}")
  list(LENGTH ports got)
  if(NOT rc EQUAL 0 OR NOT got EQUAL count)
    message(FATAL_ERROR "no free loopback ports for ${missing}")
  endif()
  foreach(var port IN ZIP_LISTS missing ports)
    set(${var} ${port} CACHE STRING "loopback port of this build tree's tests (chosen when configured)" FORCE)
  endforeach()
endfunction()
