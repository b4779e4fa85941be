# The personal-database seed: the sample tables and styles are copied as they stand, the settings
# record is enciphered from its readable source.
set(zv_pdb_source ${CMAKE_SOURCE_DIR}/resources/pdb)
set(zv_pdb_output ${ZV_RESOURCES_DIR}/resources/pdb)
file(MAKE_DIRECTORY ${zv_pdb_output})
file(GLOB_RECURSE zv_pdb_files CONFIGURE_DEPENDS RELATIVE ${zv_pdb_source} ${zv_pdb_source}/*)
list(REMOVE_ITEM zv_pdb_files db.zvset)

set(zv_pdb_outputs ${zv_pdb_output}/db.zveset)
foreach(file IN LISTS zv_pdb_files)
    add_custom_command(OUTPUT ${zv_pdb_output}/${file}
        COMMAND ${CMAKE_COMMAND} -E copy ${zv_pdb_source}/${file} ${zv_pdb_output}/${file}
        DEPENDS ${zv_pdb_source}/${file})
    list(APPEND zv_pdb_outputs ${zv_pdb_output}/${file})
endforeach()
add_custom_command(OUTPUT ${zv_pdb_output}/db.zveset
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:zvcrypt>
            encrypt ${zv_pdb_source}/db.zvset ${zv_pdb_output}/db.zveset
    DEPENDS zvcrypt ${zv_pdb_source}/db.zvset
    COMMENT "Enciphering the personal-database settings")
add_custom_target(zv_pdb_seed ALL DEPENDS ${zv_pdb_outputs})
# The cipher reads its table from Resources/, which the resources target writes.
add_dependencies(zv_pdb_seed zv_resources)
