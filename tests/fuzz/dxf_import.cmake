kalvorin_fuzz_target(dxf_import SOURCES dxf_import_fuzz.cpp DEPENDS Kalvorin::motiondesigner)
