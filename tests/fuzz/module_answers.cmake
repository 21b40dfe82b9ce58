kalvorin_fuzz_target(module_answers SOURCES module_answers_fuzz.cpp DEPENDS Kalvorin::panels)
