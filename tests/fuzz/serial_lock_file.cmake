kalvorin_fuzz_target(serial_lock_file SOURCES serial_lock_file_fuzz.cpp DEPENDS Kalvorin::link)
# The lock-file reader is the serial transport's own, not part of the link's interface.
target_include_directories(fuzz_serial_lock_file PRIVATE ${PROJECT_SOURCE_DIR}/link/src)
