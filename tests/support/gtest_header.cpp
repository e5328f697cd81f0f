// Compiles nothing: the object library it makes holds the precompiled GoogleTest header that
// every test program reuses (see test_suites.cmake).
