kalvorin_fuzz_target(mcf_file SOURCES mcf_file_fuzz.cpp DEPENDS Kalvorin::motiondesigner GUI)
