# The shipped program: stripped, its symbols in NAME.exe.debug beside it,
# found by debuggers through the file's debug link.
function(tavelo_ship target)
  set(exe $<TARGET_FILE:${target}>)
  set(debug $<TARGET_FILE:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${exe} ${debug}
    COMMAND ${CMAKE_OBJCOPY} --strip-all ${exe}
    # The link holds the file's name and checksum, so the symbols stay next to
    # the program wherever both are copied.
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${debug} ${exe}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Stripping ${target}, symbols into ${target}.exe.debug"
    VERBATIM)
endfunction()
