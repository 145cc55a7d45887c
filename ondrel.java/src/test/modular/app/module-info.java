module app {
    requires tiberwick.cef;
}
