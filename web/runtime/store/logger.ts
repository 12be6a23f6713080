export type LogLevel = 'debug' | 'info' | 'warn' | 'error' | 'fatal' | (string & {});

// The console has no "fatal"; it is written as an error.
const consoleMethods: Record<string, 'info' | 'warn' | 'error'> = {
  info: 'info',
  warn: 'warn',
  error: 'error',
  fatal: 'error',
};

export class Logger {
  constructor(readonly name: string) {}

  /** Writes at the given level; levels the console does not show here (such as "debug") write nothing. */
  log(level: LogLevel, ...args: unknown[]): void {
    const method = Object.hasOwn(consoleMethods, level) ? consoleMethods[level] : undefined;
    if (method) console[method](`[${this.name}]`, ...args);
  }

  debug(...args: unknown[]): void {
    this.log('debug', ...args);
  }

  info(...args: unknown[]): void {
    this.log('info', ...args);
  }

  warn(...args: unknown[]): void {
    this.log('warn', ...args);
  }

  error(...args: unknown[]): void {
    this.log('error', ...args);
  }

  fatal(...args: unknown[]): void {
    this.log('fatal', ...args);
  }
}

const loggers = new Map<string, Logger>();

/** The logger of that name; the same object for the same name. */
export function getLogger(name = 'default'): Logger {
  let logger = loggers.get(name);
  if (!logger) {
    logger = new Logger(name);
    loggers.set(name, logger);
  }
  return logger;
}
