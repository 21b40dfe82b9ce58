# Readers of the document files (documents/).
kalvorin_fuzz_target(apr_file SOURCES apr_file_fuzz.cpp DEPENDS Kalvorin::documents)
kalvorin_fuzz_target(apa_file SOURCES apa_file_fuzz.cpp DEPENDS Kalvorin::documents)
kalvorin_fuzz_target(apm_file SOURCES apm_file_fuzz.cpp DEPENDS Kalvorin::documents)
kalvorin_fuzz_target(are_file SOURCES are_file_fuzz.cpp DEPENDS Kalvorin::documents)
kalvorin_fuzz_target(art_file SOURCES art_file_fuzz.cpp DEPENDS Kalvorin::documents)
kalvorin_fuzz_target(parameter_names SOURCES parameter_names_fuzz.cpp DEPENDS Kalvorin::documents)
kalvorin_fuzz_target(mpr_blocks SOURCES mpr_blocks_fuzz.cpp DEPENDS Kalvorin::documents)
