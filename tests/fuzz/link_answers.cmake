kalvorin_fuzz_target(link_answers SOURCES link_answers_fuzz.cpp DEPENDS Kalvorin::link)
