# The D-Bus interface of a running corvina. Its description
# (src/core/bus/org.example.corvina.Core1.xml) is what clients read and
# what is installed; Qt's code generator gets a copy with the Qt types of
# its arguments added, made in the folder that asks for it.
set(CORVINA_BUS_XML ${CMAKE_SOURCE_DIR}/src/core/bus/org.example.corvina.Core1.xml)

function(corvina_generator_xml out)
    set(result ${CMAKE_CURRENT_BINARY_DIR}/org.example.corvina.Core1.qt.xml)
    add_custom_command(OUTPUT ${result}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${CORVINA_BUS_XML} -DOUTPUT=${result}
            -P ${CMAKE_SOURCE_DIR}/cmake/AnnotateDBusXml.cmake
        DEPENDS ${CORVINA_BUS_XML} ${CMAKE_SOURCE_DIR}/cmake/AnnotateDBusXml.cmake
        VERBATIM)
    set(${out} ${result} PARENT_SCOPE)
endfunction()
