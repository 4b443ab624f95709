# Runs the program itself, and turns its key with shellbridge: both are built
# first and found where they were built.
add_dependencies(${name} cabshell shellbridge)
nrv_build_paths(${name}
    CABSHELL_PROGRAM $<TARGET_FILE:cabshell>
    SHELLBRIDGE_PROGRAM $<TARGET_FILE:shellbridge>
    NRV_CONTENT_DIR ${NRV_CONTENT_DIR})
