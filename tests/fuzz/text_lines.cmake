kalvorin_fuzz_target(text_lines SOURCES text_lines_fuzz.cpp DEPENDS Kalvorin::platform)
