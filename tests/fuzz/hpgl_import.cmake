kalvorin_fuzz_target(hpgl_import SOURCES hpgl_import_fuzz.cpp DEPENDS Kalvorin::motiondesigner)
