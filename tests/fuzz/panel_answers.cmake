kalvorin_fuzz_target(panel_answers SOURCES panel_answers_fuzz.cpp DEPENDS Kalvorin::panels)
