// The page's modules, run in Node.js by these tests, import the npm packages that the page's
// build installs (in the folder ARENA_NODE_MODULES names), as esbuild finds them for the site.
import { register } from "node:module";
import path from "node:path";
import { pathToFileURL } from "node:url";

const modules = process.env.ARENA_NODE_MODULES;
if (modules) {
    const parent = pathToFileURL(path.join(path.resolve(modules), "..", "index.js")).href;
    const hooks = `
export async function resolve(specifier, context, next) {
    try {
        return await next(specifier, context);
    } catch (error) {
        if (/^(?:[./]|node:|file:)/.test(specifier)) {
            throw error;
        }
        return next(specifier, { ...context, parentURL: ${JSON.stringify(parent)} });
    }
}`;
    register(`data:text/javascript,${encodeURIComponent(hooks)}`);
}
