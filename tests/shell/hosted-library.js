// Loads the hosted-page library that the runtime names in the page's "plim" query, as third-party
// pages do: with RequireJS and mobx, both beside the app's files.
requirejs.config({ paths: { mobx: "../../mobx" } });
document.write('<script src="' + new URLSearchParams(location.search).get("plim") + '"><\/script>');
