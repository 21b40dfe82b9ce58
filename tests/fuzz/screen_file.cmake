kalvorin_fuzz_target(screen_file SOURCES screen_file_fuzz.cpp DEPENDS Kalvorin::screendesigner)
