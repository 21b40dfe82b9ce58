kalvorin_fuzz_target(axis_info SOURCES axis_info_fuzz.cpp DEPENDS Kalvorin::motiondesigner)
