// Anchor of the test-support library; the builders live in files of their own.
namespace qztest {
int support_linked() { return 1; }
}
