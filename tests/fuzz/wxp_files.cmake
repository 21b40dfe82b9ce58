kalvorin_fuzz_target(wxp_files SOURCES wxp_files_fuzz.cpp DEPENDS Kalvorin::transfer)
