// Media modules that load but do not fit the program: with STALE_ENTRY the
// entry point is there and refuses every interface version (a module left
// from another version), without it there is no entry point at all.

#ifdef STALE_ENTRY
extern "C" __attribute__((visibility("default"))) void *velmorax_media_components(int)
{
    return nullptr;
}
#else
extern "C" __attribute__((visibility("default"))) int velmorax_media_unrelated()
{
    return 1;
}
#endif
