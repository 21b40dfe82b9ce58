kalvorin_fuzz_target(screen_text SOURCES screen_text_fuzz.cpp DEPENDS Kalvorin::screendesigner)
