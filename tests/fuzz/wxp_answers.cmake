kalvorin_fuzz_target(wxp_answers SOURCES wxp_answers_fuzz.cpp DEPENDS Kalvorin::transfer)
