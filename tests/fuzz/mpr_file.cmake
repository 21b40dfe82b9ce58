kalvorin_fuzz_target(mpr_file SOURCES mpr_file_fuzz.cpp DEPENDS Kalvorin::documents)
