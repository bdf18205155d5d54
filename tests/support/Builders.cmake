# The resource and stream builders of tests/support that need no GoogleTest:
# the tests link them through qz_test_support, the tools (the model resource
# generator) link them directly. The print-stream parse they use is the
# stream reader's (tools/jobstream, qz_jobstream).
set(QZ_BUILDER_NAMES ResourceFileBuilder TempDir LinkTableBuilder HostPrintMode EngineResources
    EngineResourcesDither JfkMemory RdmEncoder PassEngineResourceBuilder LutRecords ModelResources
    BlueNoise ConfiguredEngine PageImageModel JpegTestUtil)
set(QZ_BUILDER_SOURCES "")
foreach(name ${QZ_BUILDER_NAMES})
  list(APPEND QZ_BUILDER_SOURCES ${CMAKE_SOURCE_DIR}/tests/support/${name}.cpp)
endforeach()
add_library(qz_builders STATIC ${QZ_BUILDER_SOURCES})
target_include_directories(qz_builders PUBLIC ${CMAKE_SOURCE_DIR}/tests)
# libjpeg-turbo decodes the page-image route's 8-bit JPEG objects.
find_package(JPEG REQUIRED)
target_link_libraries(qz_builders PUBLIC qz_jobstream Tavir_KV_M5800_static JPEG::JPEG)
