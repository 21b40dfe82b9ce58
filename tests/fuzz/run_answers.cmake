kalvorin_fuzz_target(run_answers SOURCES run_answers_fuzz.cpp DEPENDS Kalvorin::documents)
