# Runs the program itself: it is built first and found where it was built.
add_dependencies(${name} cabshell)
target_compile_definitions(${name} PRIVATE CABSHELL_PROGRAM="$<TARGET_FILE:cabshell>"
                                           NRV_CONTENT_DIR="${NRV_CONTENT_DIR}")
